// main() of the in-process GUI tests: the program's URL scheme, then one QApplication for all
// tests. The display, the home folder and the sandbox setting come from run-on-xvfb.sh.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/CVesmarSchemeHandler.h"
#include "app/Resources.h"
#include "app/SoftwareRendering.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    vesmar::RegisterVesmarScheme();
    vesmar::ChooseSoftwareRendering();
    QApplication app(argc, argv);
    vesmar::ForgetRenderingVariables();
    vesmar::InitVesmarResources();
    return RUN_ALL_TESTS();
}
