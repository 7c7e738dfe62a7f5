/*
 * Joins a picture's values into one text, adding no line end.
 */
#include "platform/picture_line.h"

std::string PictureLine(std::int64_t number, std::string_view parameters, int startColour,
                        std::int64_t points) {
    std::string line = "picture " + std::to_string(number) + " ";
    line.append(parameters);
    // Starts with its own space, so empty `parameters` leave two in a row.
    line += " colour=" + std::to_string(startColour) + " points=" + std::to_string(points);
    return line;
}
