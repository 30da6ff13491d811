// The page's presets: the download is the export, the dry run reports and
// changes nothing, the import brings the file's values back and tells every
// open page, and a refused file leaves the camera as it was.
#include <gtest/gtest.h>

#include "Presets.h"
#include "ServedCamera.h"
#include "TreeSnapshot.h"

namespace {

class PresetRoutesTest : public ServedCamera {
  protected:
    // Gives an empty text when no answer came, since the ASSERT macros cannot be used in a
    // function that returns a value.
    std::string download() {
        httplib::Result res = client->Get("/api/preset");
        EXPECT_TRUE(res);
        if (!res) return "";
        EXPECT_EQ(200, res->status) << res->body;
        EXPECT_EQ("attachment; filename=\"IPC-B2X-settings.json\"",
                  res->get_header_value("Content-Disposition"));
        return res->body;
    }
    httplib::Result upload(const std::string& p_strPath, const std::string& p_strBody) {
        return client->Post(p_strPath.c_str(), p_strBody, "application/json");
    }
};

TEST_F(PresetRoutesTest, DownloadedSettingsComeBackAfterADryRunThatChangesNothing) {
    const std::string strFile = download();
    sensorctl::presets::Preset stExported;
    std::string strWhy;
    ASSERT_TRUE(sensorctl::presets::exportPreset(session.controller(), *session.style(), {},
                                                 stExported, strWhy));
    EXPECT_EQ(sensorctl::presets::writePreset(stExported), strFile) << "not the export's text";

    setPair("brightness", 70);
    const int nScheme = get("/api/scheme")["scheme"];
    const auto mapFlash = snapshotTree(flash());
    int nReloads = 0;
    const int nId = api->subscribe(
        [&](const sensorctl::Change& p_stChange) { nReloads += p_stChange.kind == "reload"; });

    const Json report = post("/api/preset/check", Json::parse(strFile));
    EXPECT_EQ((Json{{{"scheme", nScheme}, {"id", 34}, {"before", 70}, {"after", 50}}}),
              report["changes"]);
    EXPECT_EQ(Json::array(), report["written"]);
    EXPECT_EQ(70, value("brightness"));
    EXPECT_EQ(mapFlash, snapshotTree(flash()));

    const Json done = post("/api/preset/import", Json::parse(strFile));
    EXPECT_EQ((Json{0, 1, 2, 3}), done["written"]);
    EXPECT_EQ(report["changes"], done["changes"]);
    EXPECT_EQ(50, value("brightness"));
    EXPECT_EQ(strFile, download());
    api->unsubscribe(nId);
    EXPECT_EQ(1, nReloads) << "the import alone changes values: the check and download are reads";

    const std::string strRoot = session.root();
    close();
    open(cameraOptions(strRoot));
    EXPECT_EQ(50, value("brightness")) << "the import was not saved";
}

// A key this camera lacks is skipped with its line as the command line says it,
// and with its code, for the page to word.
TEST_F(PresetRoutesTest, ASkippedKeyIsReportedInWordsAndWithItsCode) {
    Json preset = Json::parse(download());
    preset["schemes"][0]["values"].push_back({{"id", 99999}, {"name", "sparkle"}, {"value", 1}});
    const Json report = post("/api/preset/check", preset);
    EXPECT_EQ((Json{"scheme 0 sparkle (99999): not on this camera"}), report["skipped"]);
    EXPECT_EQ((Json{{{"code", "skip_not_here"},
                     {"args", {{"scheme", "0"}, {"key", "sparkle (99999)"}}},
                     {"text", "scheme 0 sparkle (99999): not on this camera"}}}),
              report["skippedReasons"]);
}

TEST_F(PresetRoutesTest, ARefusedFileIsReportedWithItsReasonAndChangesNothing) {
    const Json preset = Json::parse(download());
    auto with = [&](const Json::json_pointer& p_where, const Json& p_value) {
        Json changed = preset;
        changed[p_where] = p_value;
        return changed.dump();
    };
    Json overnight = preset;
    overnight["schemes"][2]["window"] = {{"start", "22:00"}, {"end", "06:00"}};
    const struct {
        const char* what;
        std::string body;
        int status;
        const char* reason;
    } kCases[] = {
        {"not JSON", "{\"format\": \"sensorctl-preset\",", 400, "malformed JSON"},
        {"not an object", "[1, 2]", 400, "object"},
        {"another format", with("/format"_json_pointer, "other"), 400, "format"},
        {"a newer version", with("/version"_json_pointer, 2), 400, "version"},
        {"another device type", with("/device/type"_json_pointer, 4), 400,
         "the preset is for a dome, this camera is a camera"},
        {"a value out of range", with("/schemes/1/values/0/value"_json_pointer, 101), 400, "100"},
        {"an unknown choice", with("/schemes/0/values/4/choice"_json_pointer, "brightest"), 400,
         "brightest"},
        {"a string for a number", with("/schemes/0/values/0/value"_json_pointer, "50"), 400,
         "not a whole number"},
        {"an overnight window", overnight.dump(), 400, "22:00-06:00"},
        // Taken as the library reads it, the last "mode" would pass unseen.
        {"a member given twice", "{\"mode\":\"sideways\"," + preset.dump().substr(1), 400,
         "the member \"mode\" is given twice"},
        {"a body past the server's bound", std::string(WebServer::kMaxBodyBytes + 1, ' '), 413,
         "larger than"},
    };
    setPair("brightness", 70);
    const auto mapFlash = snapshotTree(flash());
    for (const auto& c : kCases)
        for (const char* szPath : {"/api/preset/check", "/api/preset/import"}) {
            SCOPED_TRACE(std::string(c.what) + " to " + szPath);
            httplib::Result res = upload(szPath, c.body);
            ASSERT_TRUE(res);
            EXPECT_EQ(c.status, res->status) << res->body;
            const std::string strError = Json::parse(res->body)["error"];
            EXPECT_NE(std::string::npos, strError.find(c.reason)) << strError;
            EXPECT_EQ(70, value("brightness"));
            EXPECT_EQ(mapFlash, snapshotTree(flash()));
        }
}

TEST_F(PresetRoutesTest, AnImportThatFailsOnTheWayIsTheCamerasFaultAndLeavesTheOldSchemes) {
    const std::string strFile = download();
    setPair("brightness", 70);
    // Flushed so that 70 is in the files: the snapshot below is the state that must come back.
    post("/api/flush", Json::object());
    const auto mapFlash = snapshotTree(flash());
    host_sim::failRename("sensor2.cfg");
    httplib::Result res = upload("/api/preset/import", strFile);
    // Renames must work again before the reopen below, which puts the old files back.
    host_sim::failRename("");
    ASSERT_TRUE(res);
    // The file is a valid export, so the failed rename is the only cause and the status is 500,
    // not 400.
    EXPECT_EQ(500, res->status) << res->body;
    EXPECT_NE(std::string::npos, res->body.find("scheme 2")) << res->body;
    // The file that cannot be renamed is not put back either: the next start does it.
    const std::string strRoot = session.root();
    close();
    open(cameraOptions(strRoot));
    EXPECT_EQ(mapFlash, snapshotTree(flash()));
    EXPECT_EQ(70, value("brightness"));
}

}  // namespace
