#pragma once
// The operating-system layer. Everything the program asks of the system goes through the
// headers included here; each has one implementation per system in a folder of its own
// (posix/ today), chosen once in CMake. Callers never test for the system themselves.
#include "platform/arguments.h"
#include "platform/clipboardholder.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "platform/documentopener.h"
#include "platform/environment.h"
#include "platform/filecopy.h"
#include "platform/filereader.h"
#include "platform/files.h"
#include "platform/noticehelper.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/processes.h"
#include "platform/systemerror.h"
#include "platform/wait.h"
#include "platform/windowstate.h"
