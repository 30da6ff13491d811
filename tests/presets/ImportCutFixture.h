// A tuned camera of four schemes and two presets that change every one of
// them, for the tests that cut imports: what a start finds after a cut is
// the old files, or those of one whole import.
#ifndef IMPORTCUTFIXTURE_H
#define IMPORTCUTFIXTURE_H

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "PresetsFixture.h"

const char kFolder[] = "/mnt/mtd/code/config_file/";

class ImportCutFixture : public PresetsTest {
  protected:
    // The tuned camera's files, two presets that change every scheme, and the
    // files each whole import leaves.
    void SetUp() override {
        PresetsTest::SetUp();
        tuneSchemes();
        m_stPreset = withBrightness(70);
        m_stSecond = withBrightness(20);
        stop();
        m_mapOld = flash();
        for (auto [pPreset, pFiles] :
             {std::pair{&m_stPreset, &m_mapNew}, std::pair{&m_stSecond, &m_mapSecond}}) {
            putFlash(m_mapOld);
            start();
            ASSERT_TRUE(presets::importPreset(*ctrl, style(), *pPreset, {}).ok);
            stop();
            *pFiles = flash();
        }
        // Left stopped: a child forked while the sensor thread runs would
        // inherit a lock held by a thread it does not have (and qemu-arm
        // cannot fork such a process at all).
        putFlash(m_mapOld);
        ASSERT_NE(m_mapOld, m_mapNew);
    }

    // The camera's export with brightness p_nBase plus the scheme's number in each scheme.
    presets::Preset withBrightness(uint32_t p_nBase) {
        presets::Preset stPreset = exported();
        for (presets::PresetScheme& stScheme : stPreset.schemes)
            for (presets::PresetValue& stValue : stScheme.values)
                if (34 == stValue.id) stValue.value = p_nBase + stScheme.scheme;
        return stPreset;
    }

    // The wait status of a child killed at the import's p_nCall-th file call,
    // or exited when the import ran through.
    int importKilledAt(uint64_t p_nCall) {
        const pid_t nChild = fork();
        if (0 == nChild) {
            start();
            host_sim::injectFileFault(root->dir() + kFolder, p_nCall, host_sim::FileFault::Kill);
            _exit(presets::importPreset(*ctrl, style(), m_stPreset, {}).ok ? 0 : 1);
        }
        int nStatus = 0;
        if (nChild < 0 || waitpid(nChild, &nStatus, 0) != nChild) ADD_FAILURE() << "no child";
        return nStatus;
    }

    // What the next start finds: it rolls a cut import back, then the module starts.
    std::string nextStart(std::string& p_strNote) {
        presets::recoverImport(p_strNote);
        start();
        stop();
        const Files mapNow = flash();
        if (mapNow == m_mapOld) return "old";
        if (mapNow == m_mapNew) return "new";
        if (mapNow == m_mapSecond) return "second";
        return "mixed";
    }

    // The scheme and version files: temporary ones a full folder left are the
    // next start's to remove.
    Files stored() const {
        Files mapFiles = flash();
        for (auto it = mapFiles.begin(); it != mapFiles.end();)
            it = it->first.find(".tmp") != std::string::npos ? mapFiles.erase(it) : std::next(it);
        return mapFiles;
    }

    presets::Preset m_stPreset, m_stSecond;
    Files m_mapOld, m_mapNew, m_mapSecond;
};

#endif
