#pragma once

#include <ostream>

// The demo takes no options of its own. Only a request for help or for the
// version is answered (on out), and then the demo does not start; every other
// argument is ignored, as it always was.
// Returns true when such a request was answered.
bool answerInfoRequest(int argc, const char* const* argv, std::ostream& out);
