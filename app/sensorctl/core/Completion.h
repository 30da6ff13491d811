// What a partly typed command line can go on with: the shell's Tab and the
// bash completion script (through sensorctl --complete) both ask here.
#ifndef SENSORCTL_COMPLETION_H
#define SENSORCTL_COMPLETION_H

#include <ostream>
#include <string>
#include <vector>

#include "Api.h"

namespace sensorctl {

struct Completion {
    std::vector<std::string> words;  // whole words that start as the typed one does
    bool goesOn = false;  // "KEY=", "folder/": the word is not finished, no blank after it
};

// p_vecBefore: the words before the one being typed, the command first. Key
// and choice names come from the camera's live style; without a camera
// (null) only commands, options, keywords and files complete. The first word
// is a command of the shell, or on the command line (p_bCommandLine) a
// program such as serve too.
Completion completeWord(Api* p_pApi, const std::vector<std::string>& p_vecBefore,
                        const std::string& p_strWord, bool p_bCommandLine = false);

// sensorctl --complete: the line's words, the last being typed (perhaps
// empty); the candidates one a line, "KEY=" and "folder/" ones with nothing
// after them.
void printCompletion(Api* p_pApi, const std::vector<std::string>& p_vecWords, std::ostream& p_out);

}  // namespace sensorctl

#endif
