// The settings page's presets: every scheme downloaded as one file, and a
// file uploaded, checked in a dry run and then imported. All of it runs on
// the owner's session, so every open page hears that the values changed.
#ifndef PRESETROUTES_H
#define PRESETROUTES_H

#include <vector>

#include "WebApi.h"
#include "WebServer.h"

// POST /api/preset/check (the dry run's report) and POST /api/preset/import,
// each with the preset document as its body. The caller keeps p_objApi alive
// while the routes are served.
std::vector<ApiRoute> presetRoutes(sensorctl::Api& p_objApi);

// GET /api/preset: the export as `export` writes it, as a file to save.
RawRoute presetDownload(sensorctl::Api& p_objApi);

#endif
