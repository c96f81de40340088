#pragma once
// Which build of the game this is (the checkout's commit, "+" for local
// changes): a recording names it, and a replay by another build says so,
// since the version text stays the same from build to build.
const char* buildId();
