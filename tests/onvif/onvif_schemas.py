"""The committed ONVIF WSDLs and schemas, offline: the four external schemas
that onvif.xsd imports are answered from the local stand-ins, for zeep and for
xmllint, and every reply is checked against them all."""
import atexit
import os
import re
import shutil
import subprocess
import tarfile
import tempfile

import zeep.transports

HERE = os.path.dirname(os.path.abspath(__file__))


def unpack_wsdls():
    """The published files travel as one archive, byte for byte as ONVIF
    publishes them (their licence allows no change): each run unpacks its
    own copy and removes it at exit."""
    folder = tempfile.mkdtemp(prefix='onvif-wsdl-')
    atexit.register(shutil.rmtree, folder, True)
    with tarfile.open(os.path.join(HERE, 'onvif-wsdl.tar.xz')) as archive:
        archive.extractall(folder)
    return folder


WSDLS = unpack_wsdls()
STANDINS = os.path.join(HERE, 'standins')
WSDL = {
    'device': os.path.join(WSDLS, 'ver10', 'device', 'wsdl', 'devicemgmt.wsdl'),
    'media': os.path.join(WSDLS, 'ver10', 'media', 'wsdl', 'media.wsdl'),
    'imaging': os.path.join(WSDLS, 'ver20', 'imaging', 'wsdl', 'imaging.wsdl'),
}
EXTERNAL = {
    'https://www.w3.org/2005/05/xmlmime': 'xmlmime.xsd',
    'https://www.w3.org/2003/05/soap-envelope': 'soap-envelope.xsd',
    'http://docs.oasis-open.org/wsn/b-2.xsd': 'b-2.xsd',
    'https://www.w3.org/2004/08/xop/include': 'xop-include.xsd',
}


def unique_particles(text):
    """libxml2 holds schemas to the Unique Particle Attribution rule, which
    the extension points of onvif.xsd break (an optional tt: element followed
    by a wildcard of the same namespace): in the local copy those wildcards
    take the other namespaces only. Every element the schema names is still
    checked as it stands."""
    return text.replace('namespace="##targetNamespace"', 'namespace="##other"')


class OfflineTransport(zeep.transports.Transport):
    """Loads the external schemas from the stand-ins and refuses any other
    download, so that nothing is fetched while the tests run."""

    def load(self, url):
        if url in EXTERNAL:
            with open(os.path.join(STANDINS, EXTERNAL[url]), 'rb') as f:
                return f.read()
        if url.startswith('http://') or url.startswith('https://'):
            raise RuntimeError('the tests download nothing, and %s was asked for' % url)
        return super().load(url)


class Validator:
    """xmllint --schema over a driver schema that imports the SOAP envelope,
    the schemas inside the three WSDLs and onvif.xsd, all from local copies."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix='onvif-xsd-')
        for name in os.listdir(STANDINS):
            if name.endswith('.xsd'):
                shutil.copy(os.path.join(STANDINS, name), self.dir)
        for name in ('onvif.xsd', 'common.xsd'):
            with open(os.path.join(WSDLS, 'ver10', 'schema', name)) as f:
                text = f.read()
            for url, local in EXTERNAL.items():
                text = text.replace('schemaLocation="%s"' % url, 'schemaLocation="%s"' % local)
            text = unique_particles(text)
            with open(os.path.join(self.dir, name), 'w') as f:
                f.write(text)
        imports = ['<xs:import namespace="http://www.w3.org/2003/05/soap-envelope" '
                   'schemaLocation="soap-envelope.xsd"/>',
                   '<xs:import namespace="http://www.onvif.org/ver10/schema" '
                   'schemaLocation="onvif.xsd"/>']
        for service, path in WSDL.items():
            namespace = self._extract(path, service + '.xsd')
            imports.append('<xs:import namespace="%s" schemaLocation="%s.xsd"/>' %
                           (namespace, service))
        self.driver = os.path.join(self.dir, 'driver.xsd')
        with open(self.driver, 'w') as f:
            f.write('<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" '
                    'targetNamespace="urn:sensorctl:test:driver">%s</xs:schema>' % ''.join(imports))
        self.checked = 0

    def _extract(self, wsdl, name):
        # The schema inside the WSDL, with the namespaces its root declares.
        with open(wsdl) as f:
            text = f.read()
        root = re.search(r'<wsdl:definitions\b[^>]*>', text).group(0)
        start = text.index('<xs:schema')
        end = text.index('</xs:schema>') + len('</xs:schema>')
        schema = text[start:end]
        head = re.match(r'<xs:schema\b[^>]*>', schema).group(0)
        extra = ''.join(' %s="%s"' % (p, v) for p, v in re.findall(r'(xmlns:\w+)="([^"]*)"', root)
                        if p + '=' not in head)
        schema = head[:-1] + extra + '>' + schema[len(head):]
        schema = schema.replace('schemaLocation="../../../ver10/schema/onvif.xsd"',
                                'schemaLocation="onvif.xsd"')
        with open(os.path.join(self.dir, name), 'w') as f:
            f.write(schema)
        return re.search(r'targetNamespace="([^"]*)"', head).group(1)

    def check(self, xml):
        """Raises with xmllint's words when xml (bytes) is not valid."""
        run = subprocess.run(['xmllint', '--noout', '--nonet', '--schema', self.driver, '-'],
                             input=xml, capture_output=True, timeout=60)
        if run.returncode != 0:
            raise AssertionError('the reply is not valid against the ONVIF schemas:\n%s\n%s' %
                                 (run.stderr.decode(errors='replace')[-2000:],
                                  xml.decode(errors='replace')[:2000]))
        self.checked += 1

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)
