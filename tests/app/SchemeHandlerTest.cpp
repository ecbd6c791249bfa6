// Which requests the program's scheme answers as chart requests, and the query the chart
// renderer then reads.
#include <gtest/gtest.h>

#include "app/CVesmarSchemeHandler.h"

namespace vesmar {
namespace {

TEST(SchemeHandlerTest, ChartQueryKeepsEscapesAndLabelSeparators) {
    const QString base = QStringLiteral("vesmar://charts");
    struct Case {
        const char* url;
        std::optional<QString> query;
    };
    const Case cases[] = {
        {"vesmar://charts/chart?chs=1000x300&cht=p3&chd=t:75.00,25.00&chl=notepad.exe(3%20min)|"
         "explorer.exe(1%20min)",
         QStringLiteral("chs=1000x300&cht=p3&chd=t:75.00,25.00&chl=notepad.exe(3%20min)|"
                        "explorer.exe(1%20min)")},
        // The rest slice's label arrives with a raw blank; an escaped '&' stays escaped.
        {"vesmar://charts/chart?chl=a%26b|Others(2 min)",
         QStringLiteral("chl=a%26b|Others(2%20min)")},
        {"vesmar://charts/chart?chl=%ea%b0%80", QStringLiteral("chl=%EA%B0%80")},
        {"vesmar://charts/chart?", QString()},
        {"vesmar://charts/other?chl=a", std::nullopt},
        {"vesmar://app/chart?chl=a", std::nullopt},
        {"https://charts/chart?chl=a", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChartQueryOf(QUrl(QString::fromLatin1(c.url)), base), c.query) << c.url;
    }
}

}  // namespace
}  // namespace vesmar
