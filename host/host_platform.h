#pragma once
// The host application's side of host/host_bridge, one implementation per
// platform: host_bridge_jni.cpp asks the Java layer over JNI, and
// host_bridge_web.cpp asks the page's JavaScript host. The bridge has given
// a test override its turn before these run. Each logs its outcome and gives
// the bridge's failure answers when the host cannot be asked: "" for the
// package, nothing done for the two actions, 1 for the two queries.
#include <string>

namespace host_platform {
std::string packageName();
void openURL(const std::string& url);
void shareME();
int hasGS(int code);
int geneAD(int code);
}  // namespace host_platform

// "a.b.c" and "AppActivity" -> "a/b/c/AppActivity".
std::string composeClassPath(const std::string& package, const char* className);
