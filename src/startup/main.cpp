#include "startup/startup.h"
#include "startup/windowsystem.h"
#include "startup/windowsystemfactory.h"

int main(int argc, char** argv) {
    const auto windows = CreateWindowSystem(argc, argv);
    return RunTasklane(argc, argv, windows.get());
}
