/*
 * Keeps the adapters in one constant table, which the functions here search row by row or list by
 * name.
 */
#include "platform/graphics/adapters.h"

// Order matters: DefaultAdapter is index 6, which must stay the vga row.
const AdapterMode AdapterTable[AdapterCount] = {
    {"cga", 1, 4, "CGA.BGI", 639, 199, 1},        {"mcga", 2, 5, "CGA.BGI", 639, 479, 1},
    {"ega", 3, 1, "EGAVGA.BGI", 639, 349, 15},    {"ega64", 4, 0, "EGAVGA.BGI", 639, 199, 15},
    {"egamono", 5, 3, "EGAVGA.BGI", 639, 349, 3}, {"herc", 7, 0, "HERC.BGI", 719, 347, 1},
    {"vga", 9, 2, "EGAVGA.BGI", 639, 479, 15},    {"pc3270", 10, 0, "PC3270.BGI", 719, 349, 1},
};

std::string AdapterNames() {
    std::string names;
    for (const AdapterMode& row : AdapterTable)
        names += std::string(names.empty() ? "" : ", ") + row.name;
    return names;
}

// The match is exact, case included: "VGA" gives -1.
int FindAdapter(std::string_view name) {
    for (int i = 0; i < AdapterCount; ++i)
        if (name == AdapterTable[i].name) return i;
    return -1;
}

// Both numbers must match: driver 9 with mode 0 gives null, as vga's row has mode 2.
const AdapterMode* FindAdapterMode(std::int16_t driver, std::int16_t mode) {
    for (const AdapterMode& row : AdapterTable)
        if (row.driver == driver && row.mode == mode) return &row;
    return nullptr;
}
