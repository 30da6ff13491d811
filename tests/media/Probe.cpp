/*
 * Runs ffprobe and ffmpeg through the shell and turns what they print into values a test can
 * compare. output() collects a command's standard output, probe() reads it as JSON into a Probed,
 * and meanLevel() averages the bytes of one small grey picture. Both commands run under timeout
 * with their stderr thrown away, so a failure shows only in the output itself: no streams in the
 * JSON, or a byte count that is not one picture.
 */
#include "Probe.h"

#include <stdio.h>

#include <nlohmann/json.hpp>

namespace {

// The command's standard output.
std::string output(const std::string& p_strCommand) {
    std::string strOut;
    FILE* pPipe = popen(p_strCommand.c_str(), "r");
    if (!pPipe) return strOut;
    char szData[65536];
    size_t nRead;
    while ((nRead = fread(szData, 1, sizeof(szData), pPipe)) > 0) strOut.append(szData, nRead);
    pclose(pPipe);
    return strOut;
}

}  // namespace

std::ostream& operator<<(std::ostream& p_out, const Probed& p_stProbed) {
    return p_out << p_stProbed.codec << " " << p_stProbed.profile << " " << p_stProbed.width << "x"
                 << p_stProbed.height << " at " << p_stProbed.rate << " fps, GOP " << p_stProbed.gop
                 << (p_stProbed.error.empty() ? "" : " error: " + p_stProbed.error);
}

Probed probe(const std::string& p_strUrl, const std::string& p_strTransport, int p_nFrames) {
    Probed stProbed;
    const std::string strJson =
        output("timeout 60 ffprobe -v error -rtsp_transport " + p_strTransport +
               " -select_streams v -show_streams -show_frames -show_entries "
               "stream=codec_name,profile,width,height,avg_frame_rate:frame=key_frame "
               "-read_intervals %+#" +
               std::to_string(p_nFrames) + " -of json '" + p_strUrl + "' 2>/dev/null");
    // The false turns exceptions off: text that is not JSON gives a discarded value, which is no
    // object and so takes the error branch.
    const nlohmann::json objProbe = nlohmann::json::parse(strJson, nullptr, false);
    if (!objProbe.is_object() || objProbe.value("streams", nlohmann::json::array()).empty()) {
        stProbed.error = strJson.empty() ? "no output" : strJson;
        return stProbed;
    }
    const nlohmann::json& objStream = objProbe["streams"][0];
    stProbed.codec = objStream.value("codec_name", "");
    stProbed.profile = objStream.value("profile", "");
    stProbed.width = objStream.value("width", 0);
    stProbed.height = objStream.value("height", 0);
    stProbed.rate = objStream.value("avg_frame_rate", "");
    std::vector<size_t> vecKeys;
    size_t nFrames = 0;
    for (const nlohmann::json& objFrame : objProbe.value("frames", nlohmann::json::array())) {
        if (objFrame.value("key_frame", 0) == 1) vecKeys.push_back(nFrames);
        ++nFrames;
    }
    // Key frames at positions 0 and 25 give a GOP of 25; later ones are not looked at.
    if (vecKeys.size() > 1) stProbed.gop = int(vecKeys[1] - vecKeys[0]);
    return stProbed;
}

double meanLevel(const std::string& p_strUrl) {
    const std::string strGrey =
        output("timeout 30 ffmpeg -v error -rtsp_transport tcp -i '" + p_strUrl +
               "' -frames:v 1 -vf scale=64:36 -pix_fmt gray -f rawvideo - 2>/dev/null");
    // One byte for each of 64x36 pixels makes 2304; any other size means no whole picture came.
    if (strGrey.size() != 64 * 36) return -1;
    double dSum = 0;
    for (unsigned char c : strGrey) dSum += c;
    return dSum / double(strGrey.size());
}
