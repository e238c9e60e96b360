#pragma once
// The loading figures of `korvane bench`: how soon the window shows its
// first frame, what building a scene costs, and the slowest frame of the
// faded switches between the menus and the levels.

#include "app/Command.h"

namespace Korvane::App {

void PrintLoadingFigures(const AppOptions& options);

} // namespace Korvane::App
