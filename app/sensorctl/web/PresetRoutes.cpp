#include "PresetRoutes.h"

#include <ctype.h>

#include <functional>

#include "Api.h"
#include "ApiWire.h"

namespace {

using namespace sensorctl;

// A name a browser may save a file under: the product's, safe characters only.
std::string fileName(const std::string& p_strProduct) {
    // Takes at most 64 bytes and turns all but letters, digits, '-' and '.' into '_', so no quote
    // or line break can cut short the quoted name in Content-Disposition. "Cam X/2" gives
    // "Cam_X_2-settings.json", and an empty product gives "camera-settings.json". The cast matters
    // because isalnum is undefined for negative char values.
    std::string strName;
    for (char c : p_strProduct.substr(0, 64))
        strName += isalnum((unsigned char)c) || c == '-' || c == '.' ? c : '_';
    return (strName.empty() ? std::string("camera") : strName) + "-settings.json";
}

Json changesJson(const std::vector<PresetChange>& p_vecChanges) {
    Json out = Json::array();
    for (const PresetChange& stChange : p_vecChanges)
        out.push_back({{"scheme", stChange.scheme},
                       {"id", stChange.id},
                       {"before", stChange.before ? Json(*stChange.before) : Json()},
                       {"after", stChange.after}});
    return out;
}

// The body is the preset itself; the server has bounded and parsed it already,
// and the owner checks it as it checks a file.
Json importBody(Api& p_objApi, const ApiRequest& p_req, bool p_bDryRun) {
    PresetImportRequest stRequest;
    stRequest.text = p_req.body.dump();
    stRequest.dryRun = p_bDryRun;
    const Result<PresetImport> res = p_objApi.importPreset(stRequest);
    if (!res.ok())
        throw ApiError(res.value.refused ? 400 : 500, res.error->message, res.error->why);
    // The English lines as before, and the same with their codes for the page.
    std::vector<std::string> skippedText;
    for (const Reason& stSkipped : res.value.skipped) skippedText.push_back(stSkipped.text);
    return {{"product", res.value.product},
            {"changes", changesJson(res.value.changes)},
            {"skipped", skippedText},
            {"skippedReasons", res.value.skipped},
            {"written", res.value.written}};
}

}  // namespace

std::vector<ApiRoute> presetRoutes(Api& p_objApi) {
    Api* pApi = &p_objApi;
    return {
        {"POST", "/api/preset/check",
         [pApi](const ApiRequest& p_req) { return importBody(*pApi, p_req, true); }},
        {"POST", "/api/preset/import",
         [pApi](const ApiRequest& p_req) { return importBody(*pApi, p_req, false); }},
    };
}

RawRoute presetDownload(Api& p_objApi) {
    Api* pApi = &p_objApi;
    return {"/api/preset",
            [pApi](const RawRequest&, RawResponse& p_res) {
                const Result<PresetExport> res = pApi->exportPreset(false);
                if (!res.ok()) {
                    p_res = {500,
                             "application/json",
                             errorJson(ApiError(500, res.error->message, res.error->why)).dump(),
                             {}};
                    return;
                }
                p_res = {200,
                         "application/json",
                         res.value.text,
                         {{"Content-Disposition",
                           "attachment; filename=\"" + fileName(res.value.product) + "\""},
                          {"Cache-Control", "no-store"}}};
            },
            "GET"};
}
