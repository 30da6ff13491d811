#include "Subcommands.h"

namespace sensorctl {

const std::vector<Subcommand>& subcommands() {
    static const std::vector<Subcommand> kTable = {};
    return kTable;
}

const Subcommand* findSubcommand(const std::string& p_strName) {
    for (const Subcommand& stSub : subcommands())
        if (p_strName == stSub.name) return &stSub;
    return nullptr;
}

}  // namespace sensorctl
