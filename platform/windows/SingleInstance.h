// One Vesmar per user session: a named mutex of the session's own namespace says whether one
// runs, and a second start asks the running one to show its window, by a message registered
// under a fixed name, and ends.
#pragma once

#include <windows.h>

#include <string>

namespace vesmar {

class SingleInstance {
  public:
    // name tells the instances of one program apart (tests pass their own).
    explicit SingleInstance(std::u16string name = u"Vesmar");
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this is the only instance; the mutex is then held for this object's life.
    bool IsFirst() const { return m_bFirst; }

    // The message the running instance's window gets when another start asks it to show
    // itself; the same number in every process of the session.
    static UINT ShowMessage();
    // Posts ShowMessage to the running instance's top-level window of windowClass; false when
    // there is none.
    static bool AskRunningToShow(const std::u16string& windowClass);

  private:
    HANDLE m_mutex = nullptr;
    bool m_bFirst = false;
};

}  // namespace vesmar
