#include "LangRoutes.h"

#include <mutex>

#include "LangText.h"
#include "Session.h"
#include "StyleLabels.h"

namespace {

using sensorctl::LangText;
using sensorctl::Session;

Json labelJson(const sensorctl::Label& p_stLabel) {
    return {{"text", p_stLabel.text}, {"fallback", p_stLabel.fallback}};
}

// A text the module hands back is the host's own, checked when it was read;
// one that no longer parses counts as none.
LangText parsed(const std::string& p_strText) {
    LangText stText;
    std::string strWhy;
    if (!sensorctl::parseLangText(p_strText, stText, strWhy)) return LangText();
    return stText;
}

struct LangApi {
    Session& session;
    std::string strDefault;

    int idOf(const ApiRequest& p_req) {
        auto it = p_req.query.find("lang");
        const std::string strAsked = it == p_req.query.end() ? strDefault : it->second;
        const std::vector<sensorctl::LanguageEntry>& vecAll = session.languages().languages();
        if (strAsked.empty()) return vecAll.empty() ? 0 : vecAll.front().id;
        if (const sensorctl::LanguageEntry* pEntry = session.languages().match(strAsked))
            return pEntry->id;
        // An id the host does not hold still goes to the module, which answers with its first.
        if (strAsked.size() <= 9 && strAsked.find_first_not_of("0123456789") == std::string::npos)
            return std::stoi(strAsked);
        throw ApiError(400, sensorctl::because(sensorctl::Why::NoLanguage, {{"lang", strAsked}}));
    }

    Json languages() {
        session.languages().install();
        Json list = Json::array();
        for (const sensorctl::LanguageEntry& stEntry : session.languages().languages()) {
            // A text that does not parse comes back empty, so the entry stays in the list with the
            // table's tag standing in for both tag and name.
            const LangText stText = parsed(session.controller().getUILanguageFile(stEntry.id));
            list.push_back({{"id", stEntry.id},
                            {"tag", stText.find("language.tag").value_or(stEntry.tag)},
                            {"name", stText.find("language.name").value_or(stEntry.tag)}});
        }
        return {{"languages", list}};
    }

    Json texts(const ApiRequest& p_req) {
        const int nId = idOf(p_req);
        session.languages().install();
        ISensorController& objCtrl = session.controller();
        const LangText stText = parsed(objCtrl.getUILanguageFile(nId));
        const LangText stCommon = parsed(objCtrl.getUICommonFile(nId));
        std::string strWhy;
        const std::shared_ptr<const sensorctl::StyleModel> pStyle = session.parsedStyle(strWhy);
        if (!pStyle) throw ApiError(500, sensorctl::said(strWhy));
        const sensorctl::StyleLabels stLabels = sensorctl::labelStyle(*pStyle, stText);
        Json language = nullptr;
        if (std::optional<std::string> optId = stText.find("language.id"))
            language = {{"id", *optId},
                        {"tag", stText.find("language.tag").value_or("")},
                        {"name", stText.find("language.name").value_or("")}};
        Json tabs = Json::array();
        for (const sensorctl::TabLabel& stTab : stLabels.tabs)
            tabs.push_back(
                {{"key", stTab.key}, {"name", stTab.name}, {"label", labelJson(stTab.label)}});
        Json params = Json::array();
        for (const sensorctl::ParamLabel& stParam : stLabels.params) {
            Json choices = Json::array();
            for (const sensorctl::ChoiceLabel& stChoice : stParam.choices)
                choices.push_back(
                    {{"index", stChoice.index}, {"label", labelJson(stChoice.label)}});
            params.push_back({{"id", stParam.id},
                              {"name", stParam.name},
                              {"label", labelJson(stParam.label)},
                              {"help", stParam.help},
                              {"unit", stParam.unit},
                              {"choices", choices}});
        }
        return {{"language", language},
                {"common", stCommon.entries},
                {"tabs", tabs},
                {"params", params},
                {"missing", stLabels.missing}};
    }
};

}  // namespace

std::vector<ApiRoute> langRoutes(Session& p_objSession, const std::string& p_strDefault) {
    // The route functions may be copied, so they share one LangApi by shared_ptr; it lives as long
    // as any of them and keeps its own copy of the default language, but only a reference to the
    // session.
    auto pApi = std::make_shared<LangApi>(LangApi{p_objSession, p_strDefault});
    return {
        {"GET", "/api/languages",
         [pApi](const ApiRequest&) {
             std::lock_guard<std::mutex> guard(pApi->session.mutex());
             return pApi->languages();
         }},
        {"GET", "/api/texts",
         [pApi](const ApiRequest& p_req) {
             std::lock_guard<std::mutex> guard(pApi->session.mutex());
             return pApi->texts(p_req);
         }},
    };
}
