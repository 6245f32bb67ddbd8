// SPDX-License-Identifier: MIT
#include "engine/assets/AssetBundleCreateRequest.h"

#include <chrono>
#include <exception>

#include "engine/web/WebRequest.h"

namespace orv::engine {

// Runs the opening of a bundle in two stages: reading and checking in the background, then the
// actual opening on the caller's side. A file goes through a std::async worker and an address
// through a web request; Poll brings either outcome into result_ and sets done_. The bundle joins
// the open list only when assetBundle() is first called after that. The worker captures just the
// path, and releasing an unfinished file request waits for it, as futures from std::async do.
std::shared_ptr<AssetBundleCreateRequest> AssetBundleCreateRequest::ForFile(std::string path) {
  auto r = std::make_shared<AssetBundleCreateRequest>();
  r->source_ = path;
  r->work_ = std::async(std::launch::async, [path = std::move(path)]() -> Result {
    try {
      return {AssetBundle::ReadFile(path), {}};
    } catch (const std::exception& e) {
      // Carried as text, so that work_.get() in Poll does not throw read errors at whoever asks.
      return {nullptr, e.what()};
    }
  });
  return r;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundleCreateRequest::ForWeb(std::string url) {
  auto r = std::make_shared<AssetBundleCreateRequest>();
  r->source_ = url;
  r->web_ = WebRequest::Get(std::move(url))->Send();
  return r;
}

// Never blocks. It is const because isDone() and error() call it, hence the mutable members. Once
// done_ is set it must not run on, since both the future and the web data are taken only once.
void AssetBundleCreateRequest::Poll() const {
  if (done_) return;
  if (web_) {
    if (!web_->isDone()) return;
    if (web_->result() != WebRequest::Result::Success) {
      // A failure always gets some text, because an empty error stands for success.
      result_.error = web_->error().empty() ? "request failed" : web_->error();
    } else {
      try {
        // The body moves into the bundle: the file is not held twice.
        result_.data = AssetBundle::ReadMemory(web_->TakeData(), source_);
      } catch (const std::exception& e) {
        result_.error = e.what();
      }
    }
    done_ = true;
    return;
  }
  if (work_.valid() && work_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    result_ = work_.get();
    done_ = true;
  }
}

bool AssetBundleCreateRequest::isDone() const {
  Poll();
  return done_;
}

std::shared_ptr<AssetBundle> AssetBundleCreateRequest::assetBundle() {
  Poll();
  if (!done_) return nullptr;
  // The data moves out on the first call, so the bundle is kept in bundle_ and later calls return
  // the same one.
  if (!bundle_ && result_.data) bundle_ = AssetBundle::Open(std::move(result_.data));
  return bundle_;
}

const std::string& AssetBundleCreateRequest::error() const {
  Poll();
  return result_.error;
}

}  // namespace orv::engine
