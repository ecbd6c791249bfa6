// Writes the benchmark month of daily log files into a folder, for timing vesmar-report:
//   report_month_fixture DIR && vesmar-report --log-dir DIR --date 2027-03-31 --format html month
#include <filesystem>
#include <iostream>

#include "report_fixture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: report_month_fixture DIR\n";
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    vesmar::bench::WriteMonth(argv[1]);
    return 0;
}
