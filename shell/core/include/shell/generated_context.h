#pragma once
#include "shell/context.h"

// Builds the compiled-in application context (generated from config/ when the program is built).
shell::context build_application_context();
