#include "frame/plugin_state.h"

double rbversion_rbversion = 0.0;
int32_t CurrentREALControlVersion = 9;
REALmoduleDefinition* NewModule = nullptr;
