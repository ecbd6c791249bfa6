// The window draws its page on the CPU and opens no GL driver. The page is tables and a few
// pie charts, which the software path shows no slower than GL did (docs/performance.md); a GL
// driver in the process costs tens of megabytes for the whole day (a software GL alone, on a
// machine without a GPU, about 46 MiB).
#pragma once

namespace vesmar {

// Before the application object: the scene graph that shows the page draws in software, and
// Qt's window system plugins load no GL integration (unless the user chose one). A user who
// sets QT_QUICK_BACKEND or QSG_RHI_BACKEND keeps the rendering they asked for.
void ChooseSoftwareRendering();

// Once the application object exists: removes again the variables that
// ChooseSoftwareRendering set, so that programs started from Vesmar do not inherit them.
void ForgetRenderingVariables();

}  // namespace vesmar
