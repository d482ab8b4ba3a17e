// The protocol commands that inspect the command list.
#include <algorithm>
#include <sstream>

#include "gtp/GtpCommands.h"
#include "gtp/GtpDriver.h"
#include "gtp/GtpOutput.h"

// Looks for an exact match in the published list, not in the executor's table, so "known_command
// tune" answers false although tune runs. Words after the first argument are ignored.
void gtp_known_command(GameState&, int id, const std::string& command) {
    std::istringstream words(command);
    std::string name;
    words >> name;  // the command word
    if (!(words >> name)) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    const auto& names = GtpDriver::command_names;
    const bool known = std::find(names.begin(), names.end(), name) != names.end();
    gtp_printf(id, "%s", known ? "true" : "false");
}

void gtp_list_commands(GameState&, int id, const std::string&) {
    std::string list;
    for (const auto name : GtpDriver::command_names) {
        // The separator goes before each name but the first, so the list ends without a line feed.
        if (!list.empty()) {
            list += '\n';
        }
        list += name;
    }
    gtp_printf(id, "%s", list.c_str());
}
