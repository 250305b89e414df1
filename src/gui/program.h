#pragma once
#include "common/programcontext.h"

// The program's state as the windows reach it. The windows never name the program's variables:
// the context comes with the windows (see QtWindowSystem), so the same code works as a module
// loaded by the program and linked into it.
const ProgramContext& Program();
void UseProgram(const ProgramContext& program);
