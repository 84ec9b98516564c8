/*
 * Plays lightning flashes through three named routines: kStorm waits random intervals and starts
 * flashes, kFlash runs a single one, and kStop ends both. A flash picks its spot, shows and aims
 * the pieces, starts the thunder, then raises a progress from 0 to 1 from which ShowProgress reads
 * the curves. The routines share the flag ejecutar: the storm skips its turn while it is set, so
 * each way of ending a flash must clear it, or the storm would start no more.
 */
#include "camera/rayo.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "frame/ManageGame.h"

namespace cumbre {

namespace {

// These are child positions and also the indices into the array in ShowPieces, so the object's
// children must keep this order.
constexpr int kCloud = 0;
constexpr int kBolt = 1;
constexpr int kAim = 2;
constexpr int kLight = 3;
constexpr const char* kEvolution = "_Evolution";
constexpr const char* kMulti = "_Multi";
constexpr const char* kAngle = "_Angle";

// An empty list gives nullptr, on which the callers keep the mesh or clip already set. The pointer
// goes into the list itself and is good only until the list changes.
template <class T>
const T* Pick(const std::vector<T>& list, engine::Random& random) {
  if (list.empty()) return nullptr;
  return &list[random.Range(0, static_cast<int>(list.size()))];
}

}  // namespace

void rayo::OnCreate() {
  for (int piece : {kCloud, kBolt, kAim}) {
    if (engine::Object* o = Piece(piece)) o->SetActive(false);
  }
  // Each flash writes volumen back to the source, so the source's own volume is taken over here
  // first. A later Vol call is heard from the next flash on.
  if (const auto* source = GetComponent<engine::AudioSource>()) volumen = source->volume;
  // Both bounds must be nonzero: a range of 0 to 5 seconds does not start the storm by itself,
  // though HandleEjecutarRayo still can.
  if (intervaloTiempo.x != 0 && intervaloTiempo.y != 0 && autoStart) {
    StartRoutine(kStorm, EjecutarRayo());
  }
}

void rayo::HandleEjecutarRayo() {
  RestartRoutine(kStorm, EjecutarRayo());
}

// The cut is made here and not at the old flash's next frame, so the old flash cannot end the
// new one's spot or running flag.
void rayo::HandleRelampago(bool conRayo) {
  if (ejecutar) HidePieces();
  RestartRoutine(kFlash, Relampago(conRayo));
}

void rayo::HandlePos(engine::Transform* obj) {
  posRayo = engine::Ref<engine::Transform>(obj);
  // A null `obj` takes back a cued spot, and the next flash is placed at random again.
  handlePos = obj != nullptr;
}

void rayo::StopRayo(bool nuevoRayo) {
  RestartRoutine(kStop, Stop(nuevoRayo));
}

void rayo::Vol(float amount) {
  volumen = amount;
}

engine::Routine rayo::EjecutarRayo() {
  // detener is read only between waits, so a flash whose wait has begun still comes. With `once`
  // the storm ends after its first wait, even if that turn was skipped because another flash was
  // running.
  while (!detener) {
    co_await engine::WaitSeconds{context().random().Range(intervaloTiempo.x, intervaloTiempo.y)};
    if (!ejecutar) StartRoutine(kFlash, Relampago(ShowRayo));
    if (once) co_return;
  }
}

engine::Routine rayo::Relampago(bool mostrarRayo) {
  // Set before the one-frame wait, so the storm already counts this flash as running during it.
  ejecutar = true;
  co_await engine::WaitFrame{};
  // A cut requested before this point is dropped; only one made later ends this flash.
  detenerRayo = false;
  auto* source = GetComponent<engine::AudioSource>();
  if (source) source->volume = volumen;
  float p = 0;
  const float speed = context().random().Range(tiempo.x, tiempo.y);
  // Written as !(speed > 0) to catch NaN as well as zero and negatives. An infinite speed times a
  // zero frame time would make the progress NaN, which never reaches 1.
  if (!(speed > 0) || !std::isfinite(speed)) {
    engine::log::Warn("'{}': a flash speed of {} never ends a flash (tiempo); no flash",
                      object().name(), speed);
    EndFlash();
    co_return;
  }
  if (!Place()) {
    EndFlash();
    co_return;
  }
  ShowPieces(true, mostrarRayo, true);
  Aim(mostrarRayo);
  Thunder();
  while (true) {
    // The progress is taken before it is advanced, so the first frame shows 0, and reaching 1 ends
    // the flash without drawing it. A speed of 2 lasts about half a second.
    const float v = std::clamp(p, 0.0f, 1.0f);
    if (v >= 1 || detenerRayo) break;
    p += speed * clock().deltaTime();
    ShowProgress(v, mostrarRayo);
    co_await engine::WaitFrame{};
  }
  EndFlash();
}

engine::Routine rayo::Stop(bool nuevoRayo) {
  co_await engine::WaitFrame{};
  // The storm goes before the flash, and neither is restarted here: with nuevoRayo a single flash
  // with a bolt follows, whatever ShowRayo says, and the storm stays off until HandleEjecutarRayo.
  StopRoutine(kStorm);
  StopRoutine(kFlash);
  HidePieces();
  // The cut flash no longer runs: a restarted storm must see that.
  ejecutar = false;
  if (nuevoRayo) StartRoutine(kFlash, Relampago(true));
}

engine::Object* rayo::Piece(int index) const {
  engine::Transform* child = transform().GetChild(index);
  return child ? &child->object() : nullptr;
}

engine::Renderer* rayo::PieceRenderer(int index) const {
  engine::Object* piece = Piece(index);
  return piece ? piece->GetComponent<engine::Renderer>() : nullptr;
}

engine::Light* rayo::Light() const {
  engine::Object* piece = Piece(kLight);
  return piece ? piece->GetComponent<engine::Light>() : nullptr;
}

void rayo::ShowPieces(bool cloud, bool bolt, bool light) {
  // The third entry only fills the aiming piece's place, so that the light keeps index 3; the loop
  // does not read it.
  const bool shown[] = {cloud, bolt, false, light};
  for (int piece : {kCloud, kBolt, kLight}) {
    if (engine::Object* o = Piece(piece)) o->SetActive(shown[piece]);
  }
}

void rayo::HidePieces() {
  ShowPieces(false, false, false);
  if (engine::Light* light = Light()) light->intensity = 0;
}

void rayo::EndFlash() {
  // A cued spot serves one finished flash. A flash that is cut goes through HidePieces instead, so
  // its cue stays for the next one.
  handlePos = false;
  HidePieces();
  ejecutar = false;
}

bool rayo::Place() {
  // A cued spot needs no player. Otherwise the height comes from the player and x and z from the
  // centre: a player at height 2 and a centre at x 100 give a flash 16 to 20 high, between x 85
  // and 115.
  if (handlePos && posRayo) {
    transform().SetPosition(posRayo->position());
    return true;
  }
  const ManageGame* game = ManageGame::mg.get().get();
  const engine::Object* player = jugador ? jugador.get() : game ? game->jugador.get() : nullptr;
  if (!player) return false;
  engine::Random& random = context().random();
  const engine::Vec3 centre = pos ? pos->transform().position() : transform().position();
  const float height = player->transform().position().y;
  transform().SetPosition({random.Range(centre.x - kSpreadX, centre.x + kSpreadX),
                           random.Range(height + kMinHeight, height + kMaxHeight),
                           random.Range(centre.z - minMaxDistance.x, centre.z + minMaxDistance.y)});
  return true;
}

engine::Material* rayo::OwnMaterial(engine::Renderer* renderer,
                                    const engine::AssetRef<engine::Material>& material) {
  if (!renderer) return nullptr;
  // The given material is assigned only while the renderer has none of its own, so later flashes
  // do not put it back over the one being animated.
  if (!renderer->hasOwnMaterial() && material) renderer->sharedMaterial = material;
  return &renderer->material();
}

void rayo::Aim(bool mostrarRayo) {
  engine::Random& random = context().random();
  engine::Object* aim = Piece(kAim);
  // This must come after Place, as the angles depend on the new position, and before the bolt and
  // cloud are turned, as both copy them. An aim of 30 degrees around y turns the cloud to 210.
  if (aim && camara) aim->transform().LookAt(camara->transform());
  const engine::Vec3 aimAngles = aim ? aim->transform().localEulerAngles() : engine::Vec3(0);
  engine::Renderer* bolt = PieceRenderer(kBolt);
  if (mostrarRayo && bolt) {
    bolt->transform().SetLocalEulerAngles(
        {aimAngles.x, aimAngles.y, static_cast<float>(random.Range(-40, 40))});
    if (const auto* mesh = Pick(mallas, random)) bolt->mesh = *mesh;
  }
  engine::Renderer* cloud = PieceRenderer(kCloud);
  if (cloud) cloud->transform().SetLocalEulerAngles({0, aimAngles.y + 180, 0});
  if (engine::Material* m = OwnMaterial(cloud, nubeMat)) {
    m->SetFloat(kEvolution, 0);
    m->SetFloat(kAngle, static_cast<float>(random.Range(0, 360)));
    m->SetFloat(kMulti, random.Range(0.5f, 1.2f));
  }
  if (engine::Material* m = OwnMaterial(bolt, rayoMat)) {
    m->SetFloat(kEvolution, 0);
    m->SetFloat(kMulti, random.Range(0.5f, 1.1f));
  }
}

void rayo::Thunder() {
  auto* source = GetComponent<engine::AudioSource>();
  if (!source) return;
  if (source->isPlaying()) source->Stop();
  // With no claps listed, the source plays the clip it already has.
  if (const auto* clip = Pick(sonido, context().random())) source->clip = *clip;
  source->Play();
}

// The flicker curve is read past 1: halfway through, the bolt reads it at 0.75 and the cloud
// between 1.5 and 1.8. The cloud's factor is drawn anew each frame, which makes its brightness
// jitter.
void rayo::ShowProgress(float v, bool mostrarRayo) {
  engine::Renderer* bolt = PieceRenderer(kBolt);
  if (mostrarRayo && bolt) {
    engine::Material& m = bolt->material();
    m.SetFloat(kEvolution, curvaRayo.Evaluate(v));
    m.SetFloat(kMulti, curvaParpadeo.Evaluate(1.5f * v));
  }
  if (engine::Renderer* cloud = PieceRenderer(kCloud)) {
    engine::Material& m = cloud->material();
    m.SetFloat(kEvolution, curvaNube.Evaluate(v));
    m.SetFloat(kMulti, curvaParpadeo.Evaluate(context().random().Range(3.0f, 3.6f) * v));
  }
  if (engine::Light* light = Light()) light->intensity = curvaParpadeoLuz.Evaluate(v);
}

// The storm switch is registered as "auto", a C++ keyword, so the member itself has to be called
// something else.
void rayo::Describe(engine::TypeBuilder<rayo>& t) {
  t.Field("curvaRayo", &rayo::curvaRayo)
      .Field("curvaNube", &rayo::curvaNube)
      .Field("curvaParpadeo", &rayo::curvaParpadeo)
      .Field("curvaParpadeoLuz", &rayo::curvaParpadeoLuz)
      .Field("mallas", &rayo::mallas)
      .Field("sonido", &rayo::sonido)
      .Field("rayoMat", &rayo::rayoMat)
      .Field("nubeMat", &rayo::nubeMat)
      .Field("jugador", &rayo::jugador)
      .Field("camara", &rayo::camara)
      .Field("pos", &rayo::pos)
      .Field("tiempo", &rayo::tiempo)
      .Field("intervaloTiempo", &rayo::intervaloTiempo)
      .Field("minMaxDistance", &rayo::minMaxDistance)
      .Field("ShowRayo", &rayo::ShowRayo)
      .Field("auto", &rayo::autoStart)
      .Field("once", &rayo::once)
      .Field("detener", &rayo::detener)
      .Field("handlePos", &rayo::handlePos)
      .Field("posRayo", &rayo::posRayo);
  t.Method("HandleEjecutarRayo", &rayo::HandleEjecutarRayo)
      .Method("HandleRelampago", &rayo::HandleRelampago)
      .Method("StopRayo", &rayo::StopRayo)
      .Method("Vol", &rayo::Vol);
}

}  // namespace cumbre
