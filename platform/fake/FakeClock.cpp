#include "platform/fake/FakeClock.h"

#include <stdlib.h>
#include <time.h>

namespace vesmar {

ScopedTimeZone::ScopedTimeZone(const char* tz) {
    if (const char* old = ::getenv("TZ")) m_previous = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (m_previous)
        ::setenv("TZ", m_previous->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

}  // namespace vesmar
