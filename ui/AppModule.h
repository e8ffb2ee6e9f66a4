#pragma once
// The application's module, defined with WinMain: the dialog loads its icons from its resource instance.
#include "platform/framework/Module.h"

extern plat::framework::Module g_appModule;
