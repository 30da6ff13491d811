#ifndef STRINGHANDLER_H
#define STRINGHANDLER_H

#include <string>
#include <vector>

class StringHandler {
  public:
    // Clears the list, then puts every piece between separators into it, in
    // order; empty pieces are kept, so "1,,2" gives "1", "" and "2", and a
    // text with n separators always gives n + 1 pieces: the empty text gives
    // one empty piece. An empty separator gives the whole text as one piece.
    static void split(const std::string& p_strText, std::vector<std::string>& p_vecParts,
                      const std::string& p_strSep);
};

#endif
