// What a setup step gives back: the value it made, or an error that says in words why it could
// not. Setup paths (opening a desktop backend, writing the autostart entry) return this instead
// of a null pointer beside an out-parameter, so a failure cannot come without its reason.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace vesmar {

// Why a step failed, in words a user or a log can read.
struct Error {
    std::string message;
};

template <class T, class E = Error>
class [[nodiscard]] Result {
  public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() {
        assert(ok());
        return std::get<0>(m_state);
    }
    const T& value() const {
        assert(ok());
        return std::get<0>(m_state);
    }
    const E& error() const {
        assert(!ok());
        return std::get<1>(m_state);
    }
    E& error() {
        assert(!ok());
        return std::get<1>(m_state);
    }

  private:
    std::variant<T, E> m_state;
};

// A step that makes nothing: done, or an error.
template <class E>
class [[nodiscard]] Result<void, E> {
  public:
    Result() = default;
    Result(E error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const E& error() const {
        assert(!ok());
        return m_error;
    }

  private:
    E m_error{};
    bool m_failed = false;
};

using Status = Result<void>;

}  // namespace vesmar
