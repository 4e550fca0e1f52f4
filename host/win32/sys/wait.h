// Exit statuses on Windows, for the build's tools: std::system() there
// returns the command's exit code itself.
#pragma once

#define WIFEXITED(status) ((status) != -1)
#define WEXITSTATUS(status) (status)
