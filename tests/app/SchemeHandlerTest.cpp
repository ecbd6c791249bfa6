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

TEST(SchemeHandlerTest, ShownQueriesComeBackWhateverTheUrlDidToThem) {
    CVesmarSchemeHandler handler;
    // As a report writes them: '|' between labels, "%7c" for one inside a label, a bare '%'
    // and a raw blank in the rest slice.
    const QString pipe = QStringLiteral(
        "chs=1000x300&cht=p3&chd=t:60.00,40.00&chl="
        "Pull%20requests%20%7c%20Site(3%20min)|Others(2 min)");
    const QString percent =
        QStringLiteral("chs=1000x300&cht=p3&chd=t:100.00&chl=100%%20done%26more(1%20min)");
    handler.SetShownChartQueries({pipe, percent});
    struct Case {
        const char* url;
        std::optional<QString> query;
    };
    const Case cases[] = {
        {"vesmar://charts/chart?chs=1000x300&cht=p3&chd=t:60.00,40.00&chl="
         "Pull%20requests%20%7c%20Site(3%20min)|Others(2 min)",
         pipe},
        {"vesmar://charts/chart?chs=1000x300&cht=p3&chd=t:60.00,40.00&chl="
         "Pull%20requests%20%7C%20Site(3%20min)%7COthers(2%20min)",
         pipe},
        {"vesmar://charts/chart?chs=1000x300&cht=p3&chd=t:60.00,40.00&chl="
         "Pull requests | Site(3 min)|Others(2 min)",
         pipe},
        {"vesmar://charts/chart?chs=1000x300&cht=p3&chd=t:100.00&chl=100%25%20done%26more(1%20min)",
         percent},
        {"vesmar://charts/chart?chs=1000x300&cht=p3&chd=t:100.00&chl=100%%20done%26more(1%20min)",
         percent},
        // Not shown: read as before.
        {"vesmar://charts/chart?chl=a%7Cb", QStringLiteral("chl=a|b")},
        {"vesmar://app/chart?chl=a", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            handler.ChartQueryFor(QUrl(QString::fromLatin1(c.url))).value_or("-").toStdString(),
            c.query.value_or("-").toStdString())
            << c.url;
    }
    handler.SetShownChartQueries({});
    EXPECT_NE(handler.ChartQueryFor(QUrl(QString::fromLatin1(cases[0].url))), pipe);
}

}  // namespace
}  // namespace vesmar
