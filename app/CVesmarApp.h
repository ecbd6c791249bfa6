// The application object: one per process. Its InitInstance sets the program up, runs the main
// window until it closes and saves on every way out (window closed, SIGTERM/SIGINT/SIGHUP, end
// of the desktop session, lost display, and a last resort at process exit).
#pragma once

#include <QApplication>

namespace vesmar {

class CVesmarApp : public QApplication {
    Q_OBJECT
  public:
    // RegisterVesmarScheme() must have run before.
    CVesmarApp(int& argc, char** argv);
    ~CVesmarApp() override;

    // Runs the program and returns its exit status. A second start of the same user only
    // brings the running window to the front and returns 0.
    int InitInstance();

    // Whether InitInstance shows the window minimised (--minimized, the autostart entry).
    void SetStartMinimized(bool bMinimized) { m_bStartMinimized = bMinimized; }

  private:
    bool m_bStartMinimized = false;
};

}  // namespace vesmar
