// The merged style's copy in /tmp, a folder any local process may write to.
#ifndef MERGEFILE_H
#define MERGEFILE_H

#include <string>

// Writes the text to a new file of a unique name in the target's folder,
// made exclusively (never through a link another process placed there),
// and renames it over the target, which is replaced and never followed.
// 0, or the errno of the step that failed; the target is then untouched.
int merge_file_save(const std::string& p_strTarget, const std::string& p_strText);

struct SnsSite;

// Removes the temporary files merge_file_save leaves when it is cut short, its
// own names beside the target only, each with a failed check at the site;
// anything but a regular file at such a name is reported and left alone.
void merge_file_leftovers(const SnsSite& p_stSite, const std::string& p_strTarget);

#endif
