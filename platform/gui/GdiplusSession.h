// GDI+ runs while some object of the kit needs it: each holder of a session
// counts once, the first starts GDI+ and the last shuts it down. Never held
// from DllMain (GDI+ must not start or stop there). Windows only.
#pragma once

namespace VSTGUI {

class GdiplusSession {
 public:
  GdiplusSession();
  ~GdiplusSession();
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

  // False when GDI+ could not start: nothing may then be asked of it.
  bool ok() const { return started; }

 private:
  bool started;
};

}  // namespace VSTGUI
