// The application object: one per process. Its InitInstance is the one place that assembles the
// program: it picks this system's services, makes the recorder and the main window, hands the
// ways out (the window, SIGTERM/SIGINT/SIGHUP, the session, the application) to the recorder,
// and runs the window until it closes.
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
