// Sets or removes one environment variable for the length of a test and puts the previous value
// back afterwards.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace vesmar::testing {

class ScopedEnvironment {
  public:
    // value nullptr removes the variable.
    ScopedEnvironment(const char* name, const char* value) : m_name(name) {
        if (const char* old = ::getenv(name)) m_previous = old;
        Apply(value);
    }
    ~ScopedEnvironment() { Apply(m_previous ? m_previous->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    void Apply(const char* value) {
        if (value)
            ::setenv(m_name.c_str(), value, 1);
        else
            ::unsetenv(m_name.c_str());
    }

    std::string m_name;
    std::optional<std::string> m_previous;
};

}  // namespace vesmar::testing
