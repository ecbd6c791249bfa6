// Recorded text made safe for where vesmar-report writes it: a terminal, where control and
// direction characters would move the cursor or reorder what is shown, and a spreadsheet, which
// runs a CSV cell that looks like a formula. The page, the JSON and the files keep the text as
// recorded.
#pragma once

#include <string>
#include <string_view>

namespace vesmar {

// text with every C0 control (U+0000-U+001F), DEL, C1 control (U+0080-U+009F; U+009B alone is
// a CSI) and bidirectional override or isolate (U+202A-U+202E, U+2066-U+2069) replaced by a
// space.
std::u16string TerminalText(std::u16string_view text);

// field with a ' in front when it starts with =, +, -, @, a tab or a carriage return: the
// characters that make a spreadsheet read a cell as a formula.
std::u16string SpreadsheetText(std::u16string_view field);

// True for a chart service URL vesmar-report puts into the page: http://, https:// or
// vesmar:// (scheme in any case) with something after it, and no space or control character.
bool IsAcceptedChartService(std::string_view url);

}  // namespace vesmar
