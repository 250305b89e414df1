#include "gui/program.h"

namespace {
const ProgramContext* program = nullptr;
}

const ProgramContext& Program() {
    return *program;
}

void UseProgram(const ProgramContext& context) {
    program = &context;
}
