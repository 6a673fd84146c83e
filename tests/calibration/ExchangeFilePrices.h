#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The file of the source tree at name (relative to its root).
inline std::string sourceFile(const std::string& name)
{
    const char* source = std::getenv("VELORIN_SOURCE_DIR");
    return std::string(source ? source : ".") + "/" + name;
}

// Hourly prices of an exchange file in the market tab's layout (a title, a
// header, then one row per day, newest first, "dd/mm/yyyy" and hours 1 to
// 24), newest first, of the days first to last (as yyyymmdd; all when 0).
inline std::vector<double> filePrices(const std::string& name, int first = 0, int last = 0)
{
    std::ifstream file(sourceFile(name));
    std::string line;
    std::getline(file, line);
    std::getline(file, line);
    std::vector<double> prices;
    while (std::getline(file, line)) {
        std::stringstream row(line);
        std::string cell;
        std::getline(row, cell, ',');
        if (cell.size() != 10)
            continue;
        const int date = std::stoi(cell.substr(6, 4)) * 10000 + std::stoi(cell.substr(3, 2)) * 100
                         + std::stoi(cell.substr(0, 2));
        std::vector<double> day;
        while (std::getline(row, cell, ','))
            day.push_back(std::stod(cell));
        if (first == 0 || (date >= first && date <= last))
            prices.insert(prices.end(), day.rbegin(), day.rend());
    }
    return prices;
}
