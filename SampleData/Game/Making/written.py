# A generated file written only when its text changes, so that the build's later steps (the data writer)
# run again only for what a changed source reached.
import io, os


class Written(io.StringIO):
    def __init__(self, path):
        super().__init__()
        self.path = path

    def __exit__(self, *failed):
        if failed[0] is None:
            text = self.getvalue()
            try:
                with open(self.path, encoding='utf-8') as old:
                    same = old.read() == text
            except OSError:
                same = False
            if not same:
                os.makedirs(os.path.dirname(self.path) or '.', exist_ok=True)
                with open(self.path, 'w', encoding='utf-8') as o:
                    o.write(text)
        return super().__exit__(*failed)
