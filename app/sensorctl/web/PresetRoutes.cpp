#include "PresetRoutes.h"

#include <ctype.h>

#include <functional>

#include "Api.h"
#include "Presets.h"
#include "Session.h"

namespace {

using namespace sensorctl;

// The controller of this process's session and its style; a client of another
// owner has none. p_fn says whether it changed whole sets of values.
void onController(Api& p_objApi,
                  const std::function<bool(ISensorController&, const StyleModel&)>& p_fn) {
    std::string strWhy;
    if (!p_objApi.onSession([&](Session& p_objSession) {
            const std::shared_ptr<const StyleModel> pStyle = p_objSession.parsedStyle(strWhy);
            return reloadWhen(pStyle && p_fn(p_objSession.controller(), *pStyle), "import");
        }))
        throw ApiError(409, "presets are served by the process that owns the device root");
    if (!strWhy.empty()) throw ApiError(500, strWhy);
}

Json errorJson(const std::string& p_strReason) { return Json{{"error", p_strReason}}; }

// A name a browser may save a file under: the product's, safe characters only.
std::string fileName(const std::string& p_strProduct) {
    std::string strName;
    for (char c : p_strProduct.substr(0, 64))
        strName += isalnum((unsigned char)c) || c == '-' || c == '.' ? c : '_';
    return (strName.empty() ? std::string("camera") : strName) + "-settings.json";
}

Json changesJson(const std::vector<presets::ValueChange>& p_vecChanges) {
    Json out = Json::array();
    for (const presets::ValueChange& stChange : p_vecChanges)
        out.push_back({{"scheme", stChange.scheme},
                       {"id", stChange.key},
                       {"before", stChange.before ? Json((int32_t)*stChange.before) : Json()},
                       {"after", (int32_t)stChange.after}});
    return out;
}

// The body is the preset itself; the server has bounded and parsed it already,
// and the preset's reader checks it as it checks a file.
Json importBody(Api& p_objApi, const ApiRequest& p_req, bool p_bDryRun) {
    presets::Preset stPreset;
    std::string strWhy;
    if (!presets::readPreset(p_req.body.dump(), stPreset, strWhy)) throw ApiError(400, strWhy);
    presets::ImportResult stResult;
    onController(p_objApi, [&](ISensorController& p_objCtrl, const StyleModel& p_objStyle) {
        stResult = presets::importPreset(p_objCtrl, p_objStyle, stPreset, {p_bDryRun, false, {}});
        return !stResult.written.empty();
    });
    if (!stResult.ok) throw ApiError(stResult.refused ? 400 : 500, stResult.why);
    return {{"product", stPreset.product},
            {"changes", changesJson(stResult.changed)},
            {"skipped", stResult.skipped},
            {"written", stResult.written}};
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
                presets::Preset stPreset;
                std::string strWhy;
                bool bExported = false;
                try {
                    onController(
                        *pApi, [&](ISensorController& p_objCtrl, const StyleModel& p_objStyle) {
                            bExported =
                                presets::exportPreset(p_objCtrl, p_objStyle, {}, stPreset, strWhy);
                            return false;
                        });
                } catch (const ApiError& e) {
                    p_res = {e.status, "application/json", errorJson(e.what()).dump(), {}};
                    return;
                }
                if (!bExported) {
                    p_res = {500, "application/json", errorJson(strWhy).dump(), {}};
                    return;
                }
                p_res = {200,
                         "application/json",
                         presets::writePreset(stPreset),
                         {{"Content-Disposition",
                           "attachment; filename=\"" + fileName(stPreset.product) + "\""},
                          {"Cache-Control", "no-store"}}};
            },
            "GET"};
}
