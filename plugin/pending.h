// Registered functions whose family is still being written are weak until
// their definition lands, so the tables link meanwhile (nil rows).
#pragma once
#define JQX_UNTIL_BUILT __attribute__((weak))
