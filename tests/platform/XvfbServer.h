// A private X server for one test or benchmark: Xvfb on the first free display (it picks and
// reports the number itself), ended and reaped on destruction. Never touches $DISPLAY.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vesmar {

class XvfbServer {
  public:
    // Starts the server and waits until it accepts clients; display() is empty on failure.
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", the name clients connect to.
    const std::string& display() const { return m_display; }

    // The processor time the server has used so far, in seconds.
    double CpuSeconds() const;

    // Ends the server now, as a crash or a logout would; its clients lose their connection.
    void Kill();

  private:
    pid_t m_pid = 0;
    std::string m_display;
};

// Starts program with args on the display, output discarded; the caller ends it with EndProcess.
pid_t StartProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::string& display = {});
void EndProcess(pid_t pid);

}  // namespace vesmar
