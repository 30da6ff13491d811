#include <mutex>

#include "LangRoutes.h"
#include "SavedValues.h"
#include "Session.h"
#include "StyleModel.h"

std::vector<ApiRoute> savedRoutes(sensorctl::Session& p_objSession) {
    return {
        {"GET", "/api/saved",
         [&p_objSession](const ApiRequest&) {
             std::lock_guard<std::mutex> guard(p_objSession.mutex());
             ISensorController& objCtrl = p_objSession.controller();
             std::string strWhy;
             const std::shared_ptr<const sensorctl::StyleModel> pStyle =
                 p_objSession.parsedStyle(strWhy);
             if (!pStyle) throw ApiError(500, sensorctl::said(strWhy));
             const sensorctl::SavedValues stSaved =
                 sensorctl::readSavedValues(objCtrl, sensorctl::withValues(*pStyle, objCtrl));
             Json values = Json::object();
             for (const auto& entry : stSaved.values)
                 values[std::to_string(entry.first)] = entry.second;
             return Json{
                 {"scheme", stSaved.scheme}, {"factory", stSaved.factory}, {"values", values}};
         }},
    };
}
