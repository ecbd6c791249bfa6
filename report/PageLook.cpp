/*
 * Finds a page cell by element id with a linear search of kPageCellTable, and gives a period only
 * for kPeriod cells.
 */
#include "report/PageLook.h"

namespace vesmar {

const PageCell* PageCellOf(std::u16string_view id) {
    for (const PageCell& cell : kPageCellTable) {
        if (cell.elementId == id) return &cell;
    }
    return nullptr;
}

std::optional<Period> PeriodFromElementId(std::u16string_view id) {
    const PageCell* cell = PageCellOf(id);
    if (cell == nullptr || cell->action != CellAction::kPeriod) return std::nullopt;
    return cell->period;
}

}  // namespace vesmar
