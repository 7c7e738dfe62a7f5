// What the web back end offers the program's main: the parameters of the
// picture being drawn, for the line the page shows.
#pragma once

// Writes the parameters' part of the picture line ("A=... B=... C=...
// mean=... zoom=...") into `text`, at most `size` bytes with the final 0.
using PictureParametersFn = void (*)(char* text, int size);
// The page's line then reads "picture K <parameters> colour=N points=N".
void SetPictureParameters(PictureParametersFn parameters);
