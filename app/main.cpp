// vesmar: records how long the user spends in each window and program, and shows the totals.
#include "app/CVesmarApp.h"
#include "app/CVesmarSchemeHandler.h"

int main(int argc, char** argv) {
    vesmar::RegisterVesmarScheme();
    vesmar::CVesmarApp app(argc, argv);
    return app.InitInstance();
}
