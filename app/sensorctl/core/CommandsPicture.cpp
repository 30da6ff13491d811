// snapshot: the picture the simulated ISP draws, to a file and as statistics.
#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "CommandCall.h"
#include "Json.h"

namespace sensorctl {

namespace {

// The whole JPEG or nothing: a script never finds half a picture under the name.
bool writeWhole(const std::string& p_strPath, const std::vector<uint8_t>& p_vecBytes,
                std::string& p_strWhy) {
    const std::string strPart = p_strPath + ".part";
    {
        std::ofstream out(strPart, std::ios::binary | std::ios::trunc);
        out.write((const char*)p_vecBytes.data(), (std::streamsize)p_vecBytes.size());
        if (out.flush() && rename(strPart.c_str(), p_strPath.c_str()) == 0) return true;
    }
    p_strWhy = "cannot write " + p_strPath + ": " + strerror(errno);
    remove(strPart.c_str());
    return false;
}

}  // namespace

Outcome Commands::snapshot(Call& p_call) {
    SnapshotAsk stAsk;
    std::string strFile;
    for (const std::string& strArg : p_call.args) {
        int nWidth = 0, nHeight = 0;
        char cEnd = 0;
        if (sscanf(strArg.c_str(), "%dx%d%c", &nWidth, &nHeight, &cEnd) == 2) {
            stAsk.width = nWidth;
            stAsk.height = nHeight;
        } else if (strFile.empty()) {
            strFile = strArg;
        } else {
            return p_call.usage("takes one file name and one size");
        }
    }
    if (strFile.empty() && !p_call.stats)
        return p_call.usage("names a FILE.jpg or asks for --stats");
    stAsk.jpeg = !strFile.empty();
    stAsk.stats = p_call.stats;
    Result<Snapshot> res = m_objApi.snapshot(stAsk);
    if (!res.ok()) return p_call.fail(*res.error);
    if (stAsk.jpeg) {
        std::string strWhy;
        if (!writeWhole(strFile, res.value.jpeg, strWhy)) return p_call.fail(strWhy);
        // With the statistics on the same output, the line would spoil their JSON.
        if (!stAsk.stats)
            p_call.out << strFile << ": " << res.value.width << "x" << res.value.height << " JPEG, "
                       << res.value.jpeg.size() << " bytes\n";
    }
    if (stAsk.stats) p_call.out << toJson(res.value).dump() << "\n";
    return Outcome::Ok;
}

}  // namespace sensorctl
