#pragma once

namespace orv {

class AppScope;

// The program's modules, each plugged in through its registration step;
// the configure step of every dependency scope the program makes.
void registerAppModules(AppScope& scope);

} // namespace orv
