#pragma once
// The subscribers of a download: each is called with the converted result, an
// untyped object reference whose content depends on the DownloadContentType asked for.

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "core/CallBack.h"

using DownSuccessCallBack = Delegate<const std::any&>;

/// The result as T (for example std::shared_ptr<const std::vector<uint8_t>>), or an
/// empty T when it holds something else.
template <class T>
T DownObjectAs(const std::any& downObject) {
    const T* value = std::any_cast<T>(&downObject);
    return value ? *value : T();
}
