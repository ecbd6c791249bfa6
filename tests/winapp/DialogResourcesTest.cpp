// The program's resources as the program carries them: the dialogs' captions, controls and texts
// read from their templates, the About item's string, the icon and the manifest. Read without
// making a window, so no display is needed.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "winapp/ResourceIds.h"

namespace vesmar {
namespace {

struct DialogItem {
    DWORD id = 0;
    std::wstring text;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
    DWORD style = 0;
    short cx = 0, cy = 0;
    std::wstring caption;
    std::wstring font;
    std::vector<DialogItem> items;
};

// Reads an extended dialog template (DLGTEMPLATEEX and its DLGITEMTEMPLATEEX items).
class TemplateReader {
  public:
    explicit TemplateReader(const BYTE* data) : m_p(data), m_start(data) {}

    template <class T>
    T Take() {
        T value;
        std::memcpy(&value, m_p, sizeof value);
        m_p += sizeof value;
        return value;
    }
    // A string, or an ordinal (0xFFFF and a number), or nothing (0).
    std::wstring TakeText() {
        const WORD first = Take<WORD>();
        if (first == 0xFFFF) {
            Take<WORD>();
            return {};
        }
        std::wstring text;
        for (WORD unit = first; unit != 0; unit = Take<WORD>()) text += static_cast<wchar_t>(unit);
        return text;
    }
    void AlignTo4() {
        while ((m_p - m_start) % 4 != 0) ++m_p;
    }

  private:
    const BYTE* m_p;
    const BYTE* m_start;
};

DialogTemplate LoadDialogTemplate(int id) {
    DialogTemplate dialog;
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));  // RT_DIALOG
    if (!found) return dialog;
    TemplateReader reader(static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found))));
    EXPECT_EQ(reader.Take<WORD>(), 1);       // version
    EXPECT_EQ(reader.Take<WORD>(), 0xFFFF);  // an extended template
    reader.Take<DWORD>();                    // help id
    reader.Take<DWORD>();                    // extended style
    dialog.style = reader.Take<DWORD>();
    const WORD count = reader.Take<WORD>();
    reader.Take<short>();
    reader.Take<short>();
    dialog.cx = reader.Take<short>();
    dialog.cy = reader.Take<short>();
    reader.TakeText();  // menu
    reader.TakeText();  // class
    dialog.caption = reader.TakeText();
    if (dialog.style & DS_SETFONT) {
        reader.Take<WORD>();  // points
        reader.Take<WORD>();  // weight
        reader.Take<BYTE>();  // italic
        reader.Take<BYTE>();  // character set
        dialog.font = reader.TakeText();
    }
    for (WORD i = 0; i < count; ++i) {
        reader.AlignTo4();
        DialogItem item;
        reader.Take<DWORD>();  // help id
        reader.Take<DWORD>();  // extended style
        item.style = reader.Take<DWORD>();
        item.x = reader.Take<short>();
        item.y = reader.Take<short>();
        item.cx = reader.Take<short>();
        item.cy = reader.Take<short>();
        item.id = reader.Take<DWORD>();
        reader.TakeText();  // class
        item.text = reader.TakeText();
        const WORD extra = reader.Take<WORD>();
        for (WORD b = 0; b < extra; ++b) reader.Take<BYTE>();
        dialog.items.push_back(item);
    }
    return dialog;
}

const DialogItem* Item(const DialogTemplate& dialog, DWORD id) {
    for (const DialogItem& item : dialog.items) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

struct ExpectedItem {
    DWORD id;
    const wchar_t* text;
    short x, y, cx, cy;
};

void ExpectDialog(int id, const wchar_t* caption, short cx, short cy,
                  const std::vector<ExpectedItem>& expected) {
    SCOPED_TRACE(::testing::Message() << "dialog " << id);
    const DialogTemplate dialog = LoadDialogTemplate(id);
    EXPECT_EQ(dialog.caption, caption);
    EXPECT_EQ(dialog.font, L"MS Shell Dlg");
    EXPECT_EQ(dialog.cx, cx);
    EXPECT_EQ(dialog.cy, cy);
    const DWORD modal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    EXPECT_EQ(dialog.style & modal, modal);
    for (const ExpectedItem& want : expected) {
        const DialogItem* item = Item(dialog, want.id);
        ASSERT_NE(item, nullptr) << want.id;
        EXPECT_EQ(item->text, want.text) << want.id;
        if (want.cx == 0) continue;  // a place the template alone decides
        EXPECT_EQ(item->x, want.x) << want.id;
        EXPECT_EQ(item->y, want.y) << want.id;
        EXPECT_EQ(item->cx, want.cx) << want.id;
        EXPECT_EQ(item->cy, want.cy) << want.id;
    }
}

TEST(DialogResources, OptionDialogHasItsThreeBoxesAndButtons) {
    ExpectDialog(IDD_OPTION, L"Option", 169, 74,
                 {{IDOK, L"OK", 32, 53, 50, 14},
                  {IDCANCEL, L"Cancel", 86, 53, 50, 14},
                  {IDC_LOG_LUNCH, L"점심시간도 로깅 사용", 7, 7, 92, 10},
                  {IDC_LOG_OFF_HOURS, L"9시이전 18시 이후에도 로깅 사용", 7, 21, 137, 10},
                  {IDC_LOG_WEEKEND, L"주말(토, 일) 도 로깅 사용", 7, 35, 104, 10}});
    const DialogTemplate dialog = LoadDialogTemplate(IDD_OPTION);
    // Tab order: OK, Cancel, then the boxes; each box checks itself when clicked.
    ASSERT_EQ(dialog.items.size(), 5u);
    EXPECT_EQ(dialog.items[0].id, static_cast<DWORD>(IDOK));
    EXPECT_EQ(dialog.items[1].id, static_cast<DWORD>(IDCANCEL));
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(dialog.items[i].style & 0xF, static_cast<DWORD>(BS_AUTOCHECKBOX));
        EXPECT_TRUE(dialog.items[i].style & WS_TABSTOP);
    }
}

TEST(DialogResources, AboutBoxHasTheVersionLineAndOk) {
    ExpectDialog(IDD_ABOUTBOX, L"About Vesmar", 170, 62,
                 {{IDC_VERSION_TEXT, L"Vesmar, Version 1.0", 42, 14, 114, 8},
                  {IDOK, L"OK", 113, 41, 50, 14}});
}

TEST(DialogResources, SettingsDialogSaysWhatAwayAndLockedMean) {
    ExpectDialog(
        IDD_SETTINGS, L"Settings", 240, 134,
        {{IDC_AWAY_LABEL, L"&Away after no input for:", 0, 0, 0, 0},
         {IDC_AWAY_TEXT,
          L"Away: once the keyboard and mouse have been left alone this long, the time since the "
          L"last input is kept as time away, not credited to the window in front.",
          0, 0, 0, 0},
         {IDC_LOCKED_TEXT,
          L"Locked: while the screen is locked or the screen saver runs, nothing is credited, "
          L"whatever the setting above.",
          0, 0, 0, 0},
         {IDOK, L"OK", 0, 0, 0, 0},
         {IDCANCEL, L"Cancel", 0, 0, 0, 0}});
}

TEST(DialogResources, AboutItemIconAndManifest) {
    wchar_t about[64] = {};
    ASSERT_GT(LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUT_VESMAR, about, 64), 0);
    EXPECT_STREQ(about, L"&About Vesmar...");

    EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME), MAKEINTRESOURCEW(14)),
              nullptr);  // RT_GROUP_ICON

    HRSRC manifest = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(nullptr, manifest))),
                           SizeofResource(nullptr, manifest));
    EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(text.find("PerMonitorV2"), std::string::npos);
}

}  // namespace
}  // namespace vesmar
