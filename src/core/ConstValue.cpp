#include "core/ConstValue.h"

#include "engine/Settings.h"

// Defaults equal the shipped settings file, so saves stay readable without it.
std::string ConstValue::StrKey() {
    return engine::Settings::Get("StrKey", "Kv7#dR2q");
}
std::string ConstValue::StrIV() {
    return engine::Settings::Get("StrIV", "m9Zp!4Lx");
}
