// The program's version, as GTP "version" answers it and written records name the engine.
#pragma once

inline constexpr const char* PROGRAM_VERSION = "0.11.0";
