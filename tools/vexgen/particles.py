"""Particle systems in the common particle-designer property-list layout, each with its texture
(a small white PNG next to it, tinted by the system's colours)."""
import os
import plistlib

from .pack import rasterise
from .art import svg

TEXTURES = {
    "star.png": svg(32, 32, '<path d="M16 1 L19.5 12.5 L31 16 L19.5 19.5 L16 31 L12.5 19.5 L1 16 L12.5 12.5 Z" fill="#fff"/>'
                            '<circle cx="16" cy="16" r="5" fill="#fff"/>'),
    "tri.png": svg(32, 32, '<path d="M16 3 L30 28 H2 Z" fill="none" stroke="#fff" stroke-width="3" stroke-linejoin="round"/>'),
    "spark.png": svg(32, 32, '<circle cx="16" cy="16" r="15" fill="url(#glowW)"/>'),
}


def system(texture, **values):
    base = {
        "maxParticles": 50, "duration": -1.0, "emitterType": 0,
        "particleLifespan": 1.0, "particleLifespanVariance": 0.0,
        "angle": 90.0, "angleVariance": 0.0, "speed": 0.0, "speedVariance": 0.0,
        "gravityx": 0.0, "gravityy": 0.0,
        "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        "sourcePositionVariancex": 0.0, "sourcePositionVariancey": 0.0,
        "startParticleSize": 16.0, "startParticleSizeVariance": 0.0,
        "finishParticleSize": 16.0, "finishParticleSizeVariance": 0.0,
        "rotationStart": 0.0, "rotationStartVariance": 0.0, "rotationEnd": 0.0, "rotationEndVariance": 0.0,
        "blendFuncSource": 770, "blendFuncDestination": 1,      # source alpha, one: additive glow
        "textureFileName": "particles/" + texture,
    }
    for prefix in ("startColor", "startColorVariance", "finishColor", "finishColorVariance"):
        for c in ("Red", "Green", "Blue", "Alpha"):
            base[prefix + c] = 0.0
    base.update(values)
    return base


def colour(prefix, r, g, b, a):
    return {prefix + "Red": r, prefix + "Green": g, prefix + "Blue": b, prefix + "Alpha": a}


SYSTEMS = {
    # Slow stars over the whole screen: born anywhere, drifting up, fading out.
    "stars-star.plist": system(
        "star.png", maxParticles=36, particleLifespan=9.0, particleLifespanVariance=3.0,
        angle=90.0, angleVariance=25.0, speed=14.0, speedVariance=8.0,
        sourcePositionVariancex=320.0, sourcePositionVariancey=568.0,
        startParticleSize=20.0, startParticleSizeVariance=10.0, finishParticleSize=6.0, finishParticleSizeVariance=4.0,
        rotationStart=0.0, rotationStartVariance=180.0, rotationEnd=60.0, rotationEndVariance=120.0,
        **colour("startColor", 1.0, 1.0, 1.0, 0.55), **colour("startColorVariance", 0.0, 0.0, 0.0, 0.25),
        **colour("finishColor", 0.8, 0.9, 1.0, 0.0)),
    "stars-tri.plist": system(
        "tri.png", maxParticles=18, particleLifespan=12.0, particleLifespanVariance=4.0,
        angle=90.0, angleVariance=40.0, speed=10.0, speedVariance=6.0,
        sourcePositionVariancex=320.0, sourcePositionVariancey=568.0,
        startParticleSize=28.0, startParticleSizeVariance=12.0, finishParticleSize=14.0, finishParticleSizeVariance=6.0,
        rotationStart=0.0, rotationStartVariance=180.0, rotationEnd=180.0, rotationEndVariance=180.0,
        **colour("startColor", 1.0, 1.0, 1.0, 0.35), **colour("startColorVariance", 0.0, 0.0, 0.0, 0.15),
        **colour("finishColor", 1.0, 0.8, 0.95, 0.0)),
    # A hit: a short burst of bright sparks thrown up and pulled down.
    "explosion.plist": system(
        "spark.png", maxParticles=60, duration=0.12, particleLifespan=0.55, particleLifespanVariance=0.2,
        angle=90.0, angleVariance=80.0, speed=360.0, speedVariance=140.0, gravityy=-700.0,
        sourcePositionVariancex=30.0, sourcePositionVariancey=6.0,
        startParticleSize=30.0, startParticleSizeVariance=10.0, finishParticleSize=4.0,
        **colour("startColor", 0.45, 0.92, 1.0, 1.0), **colour("startColorVariance", 0.1, 0.1, 0.0, 0.0),
        **colour("finishColor", 1.0, 0.32, 0.68, 0.0)),
    # A miss: a few dull embers that sag and fade.
    "missExplosion.plist": system(
        "spark.png", maxParticles=24, duration=0.1, particleLifespan=0.6, particleLifespanVariance=0.2,
        angle=90.0, angleVariance=60.0, speed=160.0, speedVariance=60.0, gravityy=-500.0,
        sourcePositionVariancex=40.0, sourcePositionVariancey=4.0,
        startParticleSize=22.0, startParticleSizeVariance=8.0, finishParticleSize=6.0,
        blendFuncSource=770, blendFuncDestination=771,
        **colour("startColor", 0.75, 0.75, 0.85, 0.9),
        **colour("finishColor", 1.0, 0.35, 0.45, 0.0)),
}


def build(resources):
    out = os.path.join(resources, "particles")
    os.makedirs(out, exist_ok=True)
    for name, text in sorted(TEXTURES.items()):
        rasterise(text).save(os.path.join(out, name), optimize=True)
    for name, values in sorted(SYSTEMS.items()):
        with open(os.path.join(out, name), "wb") as f:
            plistlib.dump(values, f, sort_keys=True)
